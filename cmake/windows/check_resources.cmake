# Checks the resources a program carries: decompiles them with the resource
# compiler and looks for what the manifest and the version resource must say.
# Run with -DRC=<windres> -DPROGRAM=<exe> -DDESCRIPTION=<file description>
# -DVERSION=<the project's version> -DMAKER=<the product's maker>.
execute_process(COMMAND ${RC} -i ${PROGRAM} -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the resources of ${PROGRAM}")
endif()
# The manifest is embedded as quoted lines; compare without quotes, escapes
# and blanks.
string(REGEX REPLACE "\"|\\\\n|[ \t\r\n]" "" compact "${resources}")
foreach(expected
    "level=requireAdministrator"
    "<activeCodePage xmlns=http://schemas.microsoft.com/SMI/2019/WindowsSettings>UTF-8</activeCodePage>"
    "<supportedOS Id={8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}/>"
    "ProductName,Hallgard Sendral"
    "CompanyName,${MAKER}"
    "LegalCopyright,Copyright (C) ${MAKER}"
    "FileDescription,${DESCRIPTION}"
    "ProductVersion,${VERSION}"
    "FileVersion,${VERSION}")
  string(REPLACE " " "" wanted "${expected}")
  string(FIND "${compact}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM}: no ${expected}")
  endif()
endforeach()
message(STATUS "${PROGRAM}: manifest and version resource as expected")
