// zarnx-sign's commands; each takes main's argc and argv (argv[1] is the command).
#pragma once

#include <string>

#include "core/signature.h"
#include "tools/sign_common.h"

namespace zarnx::sign {

int MakeKeys(int argc, char** argv);     // keys
int RotateRoot(int argc, char** argv);   // root
int MakeRelease(int argc, char** argv);  // release
int Refresh(int argc, char** argv);      // refresh
int Verify(int argc, char** argv);       // verify

// For updaters of the earlier kind (ZARNX_VERSION.txt.manifest): refresh re-signs that file too
// when it is there, with the freshness key, carrying the endorsement they need
// (--legacy-endorsement); it warns when that endorsement is missing.
int RefreshLegacyManifest(const std::string& recordFile, const SecretKey& freshnessKey,
                          const Options& options);

}  // namespace zarnx::sign
