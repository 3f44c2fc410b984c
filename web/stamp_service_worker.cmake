# The site's service worker: web/sw.js with each file it caches and that file's
# SHA-256 (which the worker checks what the server gives against), and a hash of
# them all, which names the build's cache, so that a changed site brings a new
# worker and a new cache. Written beside and moved into place, never half done.
#
#   cmake -DSITE=DIR -DFILES=a,b,... -DTEMPLATE=web/sw.js -DOUTPUT=DIR/sw.js -P stamp_service_worker.cmake
string(REPLACE "," ";" files "${FILES}")
set(hashes "")
set(entries "")
foreach(file ${files})
  file(SHA256 "${SITE}/${file}" hash)
  string(APPEND hashes "${hash} ${file}\n")
  list(APPEND entries "'${file}': '${hash}'")
endforeach()
string(SHA256 site_hash "${hashes}")
string(SUBSTRING "${site_hash}" 0 16 site_hash)
list(JOIN entries ", " entries)
file(READ "${TEMPLATE}" worker)
string(REPLACE "@SITE_HASH@" "${site_hash}" worker "${worker}")
string(REPLACE "@SITE_FILES@" "${entries}" worker "${worker}")
file(WRITE "${OUTPUT}.part" "${worker}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
