# Writes the service worker from its template with the cache named after the build's own
# files, so that a new build is a new worker: the browser fetches every file of it afresh
# and never mixes one build's tomeli.js with another's tomeli.wasm.
# cmake -DTEMPLATE=sw.js -DSITE=build-web/site -P stamp_sw.cmake
file(SHA256 ${SITE}/tomeli.wasm wasm)
file(SHA256 ${SITE}/tomeli.js js)
file(SHA256 ${SITE}/index.html page)
string(SHA256 version "${wasm}${js}${page}")
string(SUBSTRING ${version} 0 12 version)
file(READ ${TEMPLATE} text)
string(REPLACE "@BUILD@" ${version} text "${text}")
file(WRITE ${SITE}/sw.js "${text}")
