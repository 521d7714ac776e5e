# Runs `npm ci` in the dashboard's source folder when its packages are missing
# or older than the lock file, and then touches STAMP so that the dashboard is
# rebuilt. Does nothing (and leaves STAMP alone) when they are up to date.
#   cmake -DWEB_DIR=... -DNPM=... -DSTAMP=... -P npm_ci.cmake
set(installed ${WEB_DIR}/node_modules/.package-lock.json)
set(lock ${WEB_DIR}/package-lock.json)
if(NOT EXISTS ${installed} OR ${lock} IS_NEWER_THAN ${installed})
  message(STATUS "npm ci in ${WEB_DIR}")
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund
    WORKING_DIRECTORY ${WEB_DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${rc}) in ${WEB_DIR}")
  endif()
  file(TOUCH ${installed})
  file(TOUCH ${STAMP})
elseif(NOT EXISTS ${STAMP})
  file(TOUCH ${STAMP})
endif()
