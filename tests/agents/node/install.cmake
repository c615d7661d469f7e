# Installs the pinned Node packages of package-lock.json, with the scripts beside them, into DEST (npm ci).
# A failed install is reported, not fatal: the Node tests then skip and say why.
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json ${SOURCE}/sdk-client.mjs DESTINATION ${DEST})
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${DEST} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "npm ci failed (${result}); the Node client tests will be skipped")
  file(REMOVE_RECURSE ${DEST}/node_modules)
endif()
file(TOUCH ${STAMP})
