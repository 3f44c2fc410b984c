/*
 * Tests a name by opening the file and closing it again at once.
 */
#include "app/file_exists.h"

#include "platform/dos.h"

bool fileExists(const ShortString& name) {
  FileHandle handle = 0;
  uint16_t error = fileOpenRead(name.text, name.length, handle);
  if (error == 0) error = fileClose(handle);
  return error == 0 && name.length != 0;
}
