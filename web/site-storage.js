// What the page remembers between visits (the Size choice), where the browser
// keeps site data for it: with site data blocked (cookies off, storage turned
// off) reading it throws, and the page runs as on a first visit.

export function remembered(name) {
  try {
    return localStorage.getItem(name);
  } catch (error) {
    return null;
  }
}

export function remember(name, value) {
  try {
    localStorage.setItem(name, value);
  } catch (error) {
    // not kept: the next visit starts from the first choice
  }
}
