// What a module of the page tells its script of itself: where the fields of what
// the script reads in its memory are, how long its lists are, the numbers the
// script hands it. The module makes that JSON text from its own definitions; the
// script reads it once for each module and keeps no offset or code of its own.

const known = new WeakMap();  // WebAssembly.Module -> its interface
// Names that await and JSON.stringify ask of any object.
const ASKED_OF_ANY = new Set(['then', 'toJSON']);

// The NUL-terminated text at `at` in the module's memory.
export function cString(memory, at) {
  const bytes = new Uint8Array(memory.buffer, at);
  const end = bytes.indexOf(0);
  return new TextDecoder().decode(bytes.subarray(0, end < 0 ? bytes.length : end));
}

// The interface that the export `name` of this instance of `module` gives. A
// name the module does not give throws where it is asked for, instead of
// reading a place in memory that no field is at.
export function moduleInterface(module, exports, name) {
  if (!known.has(module))
    known.set(module, strict(JSON.parse(cString(exports.memory, exports[name]())), name));
  return known.get(module);
}

function strict(object, path) {
  for (const [key, value] of Object.entries(object))
    if (typeof value === 'object' && value !== null) object[key] = strict(value, `${path}.${key}`);
  return new Proxy(Object.freeze(object), {
    get(target, key) {
      if (typeof key === 'string' && !(key in target) && !ASKED_OF_ANY.has(key))
        throw new Error(`The module does not give ${path}.${key}.`);
      return target[key];
    },
  });
}
