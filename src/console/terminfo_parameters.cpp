/*
 * An expansion runs once over the capability's text: plain characters go to the output, and each %
 * hands control to an operation that works on a small stack of integers. The read position never
 * moves back, since conditionals only skip ahead, so the work is bounded by the length of the
 * text. Padding is handled apart from this, by a scan that can run on a capability before or after
 * its expansion.
 */
#include "console/terminfo_parameters.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace paxlor {

namespace {

// The parameter language: a stack machine over the capability's text.
class Expansion {
 public:
  // The other seven parameters stay 0, so %p3 pushes 0.
  Expansion(std::string_view text, int first, int second) : text_(text) {
    parameters_[0] = first;
    parameters_[1] = second;
  }

  std::string Run() {
    PushForTermcap();
    while (at_ < text_.size() && out_.size() < kLongestOutput) {
      const char c = text_[at_++];
      // A % that ends the text has no operation and is copied as it stands.
      if (c != '%' || at_ == text_.size()) {
        out_ += c;
      } else {
        Operation();
      }
    }
    // The loop tests the length only between steps, and one format can add many characters, so the
    // last step may overshoot.
    if (out_.size() > kLongestOutput) out_.resize(kLongestOutput);
    return std::move(out_);
  }

 private:
  static constexpr std::size_t kLongestOutput = 1024;
  static constexpr std::size_t kStackDepth = 20;
  static constexpr int kLongestWidth = 99;

  // An entry in the termcap style names no parameter (%p): its formats
  // take the parameters in order.
  void PushForTermcap() {
    int pops = 0;
    for (std::size_t i = 0; i + 1 < text_.size(); ++i) {
      if (text_[i] != '%') continue;
      // Stepping over the operation keeps the second % of "%%p" from being read as the start of a
      // %p.
      const char op = text_[++i];
      if (op == 'p') return;
      if (op == 'd' || op == 'o' || op == 'x' || op == 'X' || op == 's' || op == 'c') ++pops;
    }
    termcap_ = pops > 0;
    // Pushed in reverse so that the first parameter is popped first: "%d;%d" with 4 and 7 pushes
    // 7, then 4, and prints "4;7". There are nine parameters to take from, hence the limit.
    for (int i = std::min(pops, 9) - 1; i >= 0; --i) Push(parameters_[i]);
  }

  // Numbers wrap as the 32 bits they are held in.
  static void Increment(int& value) { value = static_cast<int>(static_cast<std::uint32_t>(value) + 1U); }

  // Operands are 32 bits wide, so a sum, product or quotient of two fits in the 64-bit argument
  // and is cut to 32 bits only here. A push onto a full stack is dropped.
  void Push(std::int64_t value) {
    if (depth_ < kStackDepth) stack_[depth_++] = static_cast<int>(value);
  }
  // An empty stack yields 0, so a malformed capability still runs to its end.
  int Pop() { return depth_ > 0 ? stack_[--depth_] : 0; }

  char Next() { return at_ < text_.size() ? text_[at_++] : '\0'; }

  // On entry the cursor stands on the character after the %, which Run has made sure exists.
  void Operation() {
    const char op = text_[at_];
    if (op == 'd') {  // the usual format, without flags
      ++at_;
      AppendDecimal(Pop());
      return;
    }
    // A bare - or + is missing here because it means subtraction or addition; as a flag it needs
    // the colon before it. When Format declines, the cursor has not moved and the character is
    // taken as an operation below.
    const bool may_format = op == ':' || op == '#' || op == ' ' || op == '.' || (op >= '0' && op <= '9') ||
                            op == 'o' || op == 'x' || op == 'X' || op == 's';
    if (may_format && Format()) return;
    ++at_;
    switch (op) {
      case '%':
        out_ += '%';
        break;
      case 'c': {
        const int value = Pop();
        // A NUL would end the string for whoever sends it.
        out_ += value == 0 ? '\200' : static_cast<char>(value);
        break;
      }
      case 'l':
        Pop();
        Push(0);  // the length of a string, and parameters here are numbers
        break;
      case 'p': {
        const char digit = Next();
        if (digit >= '1' && digit <= '9') Push(parameters_[digit - '1']);
        break;
      }
      case 'P':
      // Lower-case and upper-case names have separate variables, but both sets belong to this
      // expansion and start at 0, so no value carries over to the next call.
      case 'g': {
        const char name = Next();
        int* variable = name >= 'a' && name <= 'z'   ? &dynamic_[name - 'a']
                        : name >= 'A' && name <= 'Z' ? &static_[name - 'A']
                                                     : nullptr;
        if (variable == nullptr) break;
        if (op == 'P')
          *variable = Pop();
        else
          Push(*variable);
        break;
      }
      case '\'':
        // Unsigned, so that a byte above 127 pushes 128 to 255 and not a negative number.
        Push(static_cast<unsigned char>(Next()));
        if (at_ < text_.size() && text_[at_] == '\'') ++at_;
        break;
      case '{': {
        // The value is held at the largest int after each digit, so a long run of digits cannot
        // overflow.
        std::int64_t value = 0;
        bool negative = at_ < text_.size() && text_[at_] == '-';
        if (negative) ++at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
          value = std::min<std::int64_t>(value * 10 + (text_[at_++] - '0'), 0x7FFFFFFF);
        if (at_ < text_.size() && text_[at_] == '}') ++at_;
        Push(negative ? -value : value);
        break;
      }
      case 'i':
        // Only the first %i counts; a repeated one would move the position twice.
        if (incremented_) break;
        incremented_ = true;
        Increment(parameters_[0]);
        Increment(parameters_[1]);
        // The termcap style pushed them already, the first on top.
        if (termcap_ && depth_ >= 2) {
          Increment(stack_[depth_ - 1]);
          Increment(stack_[depth_ - 2]);
        }
        break;
      case '!':
        Push(Pop() == 0);
        break;
      case '~':
        Push(~Pop());
        break;
      // These do nothing when run: %t and %e make the jumps, and Skip reads the marks to find
      // where a conditional ends.
      case '?':
      case ';':
        break;
      case 't':
        // In "%?%p1%{8}%<%t3%e9%;" a first parameter of 10 makes the test 0, so the run resumes
        // after %e and prints 9.
        if (Pop() == 0) Skip(true);
        break;
      case 'e':
        // A running %e is met only after a part that was taken, so what follows it is passed over.
        Skip(false);
        break;
      default:
        Binary(op);
        break;
    }
  }

  void Binary(char op) {
    // The right operand was pushed last and comes off first: "%p1%p2%-" is the first parameter
    // minus the second.
    const std::int64_t y = Pop();
    const std::int64_t x = Pop();
    switch (op) {
      case '+':
        Push(x + y);
        break;
      case '-':
        Push(x - y);
        break;
      case '*':
        Push(x * y);
        break;
      case '/':
        // Division by zero gives 0, as does the remainder below.
        Push(y != 0 ? x / y : 0);
        break;
      case 'm':
        Push(y != 0 ? x % y : 0);
        break;
      case '&':
        Push(x & y);
        break;
      case '|':
        Push(x | y);
        break;
      case '^':
        Push(x ^ y);
        break;
      case '=':
        Push(x == y);
        break;
      case '<':
        Push(x < y);
        break;
      case '>':
        Push(x > y);
        break;
      case 'A':
        Push(x != 0 && y != 0);
        break;
      case 'O':
        Push(x != 0 || y != 0);
        break;
      default:  // no operation: the operands go back
        Push(x);
        Push(y);
        break;
    }
  }

  // Past the part not taken: after a false %t, to its %e or %; ; after a
  // part taken, to the %; that ends the conditional.
  void Skip(bool to_else) {
    int level = 0;
    while (at_ + 1 < text_.size()) {
      if (text_[at_] != '%') {
        ++at_;
        continue;
      }
      const char op = text_[at_ + 1];
      // Both characters are passed together, so "%%" is not mistaken for the start of another
      // operation.
      at_ += 2;
      if (op == '?') {
        ++level;
      } else if (op == ';') {
        // At level 0 this closes the conditional being skipped; at a higher level it closes one
        // nested inside it.
        if (level-- == 0) return;
      } else if (op == 'e' && level == 0 && to_else) {
        return;
      }
    }
    // Without a closing mark the rest of the text is skipped, which also ends Run.
    at_ = text_.size();
  }

  // %[[:]flags][width[.precision]][doxXs]; false, with nothing read, when
  // the text at the cursor is no such format.
  bool Format() {
    // A local cursor, copied back only once the whole format has been recognised.
    std::size_t at = at_;
    std::string spec = "%";
    const bool colon = text_[at] == ':';
    if (colon) ++at;
    while (at < text_.size() &&
           (text_[at] == '#' || text_[at] == ' ' || (colon && (text_[at] == '-' || text_[at] == '+'))))
      spec += text_[at++];
    const auto number = [&] {
      int value = 0;
      while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9')
        value = std::min(value * 10 + (text_[at++] - '0'), kLongestWidth);
      return value;
    };
    const bool has_width = at < text_.size() && text_[at] >= '0' && text_[at] <= '9';
    if (has_width) {
      // The zero is added as a flag and then read again as part of the width: "%02d" gives "%0"
      // and then "2".
      if (text_[at] == '0') spec += '0';
      spec += std::to_string(number());
    }
    if (at < text_.size() && text_[at] == '.') {
      ++at;
      spec += '.' + std::to_string(number());
    }
    if (at >= text_.size()) return false;
    const char conversion = text_[at];
    if (conversion != 'd' && conversion != 'o' && conversion != 'x' && conversion != 'X' && conversion != 's')
      return false;
    at_ = at + 1;
    const int value = Pop();
    if (conversion == 's') return true;  // parameters here are numbers, not strings
    // The format given to snprintf holds only known flags, limited numbers and one integer
    // conversion, so the capability cannot slip in another conversion.
    spec += conversion;
    std::array<char, 2 * kLongestWidth + 16> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), spec.c_str(), value);
    if (length > 0) out_.append(buffer.data(), std::min<std::size_t>(length, buffer.size() - 1));
    return true;
  }

  void AppendDecimal(int value) {
    // Room for a sign and the ten digits of a 32-bit number; they are written from the end
    // backwards.
    char digits[12];
    char* at = digits + sizeof digits;
    auto magnitude = static_cast<std::uint32_t>(value);
    // Negated as unsigned, because -2147483648 has no positive int.
    if (value < 0) magnitude = 0U - magnitude;
    do *--at = static_cast<char>('0' + magnitude % 10);
    while ((magnitude /= 10) != 0);
    if (value < 0) *--at = '-';
    out_.append(at, static_cast<std::size_t>(digits + sizeof digits - at));
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string out_;
  std::array<int, 9> parameters_{};
  std::array<int, kStackDepth> stack_{};
  std::size_t depth_ = 0;
  std::array<int, 26> dynamic_{};
  std::array<int, 26> static_{};
  bool termcap_ = false;
  bool incremented_ = false;
};

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// The length of the padding that starts at `at`, 0 when none
// does: "$<", a number of milliseconds (digits, perhaps one decimal), any
// of "*" (per line affected) and "/" (mandatory), then ">".
std::size_t PaddingLength(std::string_view text, std::size_t at) {
  if (text.compare(at, 2, "$<") != 0) return 0;
  std::size_t end = SkipDigits(text, at + 2);
  // "$<" without a number after it is ordinary text and stays.
  if (end == at + 2) return 0;
  if (end < text.size() && text[end] == '.') end = SkipDigits(text, end + 1);
  while (end < text.size() && (text[end] == '*' || text[end] == '/')) ++end;
  return end < text.size() && text[end] == '>' ? end + 1 - at : 0;
}

}  // namespace

std::string ExpandParameters(std::string_view capability, int first, int second) {
  return Expansion(capability, first, second).Run();
}

std::string WithoutPadding(std::string_view capability) {
  std::string out;
  std::size_t at = 0;
  while (at < capability.size()) {
    const std::size_t padding = capability[at] == '$' ? PaddingLength(capability, at) : 0;
    if (padding > 0) {
      at += padding;
    } else {
      out += capability[at++];
    }
  }
  return out;
}

}  // namespace paxlor
