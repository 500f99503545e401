// The name check and the letter-case resolution on any home path: each
// either gives a path or raises one of the path errors.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "errors/numbered_error.h"
#include "platform/paths.h"

namespace {

// A small tree to resolve in: bbs/, Bbs/, bbs/node1/, bbs/SFDOORS.DAT.
void MakeTree() {
  static bool made = false;
  if (made) return;
  made = true;
  char pattern[] = "/tmp/paxlor-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
  mkdir("bbs", 0755);
  mkdir("Bbs", 0755);
  mkdir("bbs/node1", 0755);
  if (FILE* f = std::fopen("bbs/SFDOORS.DAT", "w")) std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeTree();
  const std::string path(reinterpret_cast<const char*>(data), size);
  try {
    paxlor::CheckFileName(path);
    const std::string resolved = paxlor::ResolveExisting(path);
    if (resolved.find('\\') != std::string::npos) std::abort();
  } catch (const paxlor::NumberedError& e) {
    switch (e.number()) {
      case 53:
      case 64:
      case 68:
      case 75:
      case 76:
        break;
      default:
        std::abort();
    }
  }
  return 0;
}
