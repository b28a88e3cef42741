# Writes the manual page OUTPUT from INPUT for one version and one folder of
# the sample list, and with GZIP also OUTPUT.gz, as it is installed:
#   cmake -DINPUT=... -DOUTPUT=... -DVERSION=... -DEXAMPLES=... [-DGZIP=...] -P manual_page.cmake
# gzip -n leaves name and time out of the compressed page, so a package that
# holds it is reproducible.
set(PROJECT_VERSION "${VERSION}")
set(KELPIN_EXAMPLES_DIR "${EXAMPLES}")
configure_file("${INPUT}" "${OUTPUT}" @ONLY)
if(GZIP)
  execute_process(COMMAND "${GZIP}" -9 -n -c "${OUTPUT}" OUTPUT_FILE "${OUTPUT}.gz" COMMAND_ERROR_IS_FATAL ANY)
endif()
