# Precompiled headers for the programs' Qt targets and their tests. A Qt source file is mostly
# Qt's headers (an 18-line file is about 143 000 lines after preprocessing); compiling them once
# per target instead of once per file is most of the programs' build time. Only targets with
# several sources are listed: for a one-file target the precompiled header costs what it saves.
# Each entry names the module headers its files include; the target's own flags apply.
function(zarn_precompile target)
  if(TARGET ${target})
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

set(zarn_std_headers <algorithm> <functional> <memory> <optional> <string> <vector>)

# Runefold: the sheet, atlas and file core (Qt Gui) and the windows (Qt Widgets).
zarn_precompile(runefold_core <QtGui/QtGui> ${zarn_std_headers})
zarn_precompile(runefold_widgets <QtWidgets/QtWidgets> ${zarn_std_headers})
zarn_precompile(runefold_tests <gtest/gtest.h> <QtWidgets/QtWidgets> <QtTest/QtTest> ${zarn_std_headers})
# The updater's window (Qt Widgets). Its core is left out: with QtCore precompiled, GCC 12 inlines
# the core's string concatenations differently and reports false out-of-bounds copies
# (-Warray-bounds), and the core's files include little of Qt.
zarn_precompile(zarnx_update_ui <QtWidgets/QtWidgets> ${zarn_std_headers})
zarn_precompile(zarnx_tests_updater <gtest/gtest.h> <QtCore/QtCore> ${zarn_std_headers})
# The viewer: archives, level and models (Qt Gui) and its tests.
zarn_precompile(viewer_core <QtGui/QtGui> ${zarn_std_headers})
zarn_precompile(viewer_tests <gtest/gtest.h> <QtGui/QtGui> ${zarn_std_headers})
