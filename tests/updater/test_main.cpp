#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // The window tests need no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Numbers in the window follow the user's locale; the expected texts are written for C.
  setenv("LC_ALL", "C", 1);
  // The engine stand-in reports 1.0 unless told otherwise; the tests rely on that.
  unsetenv("ZARNX_ENGINE_VERSION");
  // The transfers go to loopback servers directly; a proxy of the machine's own would stand in
  // between (the proxy tests set these variables themselves).
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                           "no_proxy", "NO_PROXY"}) {
    unsetenv(name);
  }
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
