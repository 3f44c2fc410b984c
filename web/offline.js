// The page's side of its service worker (sw.js): registered once the program
// runs, and what the visitor should know of it, in a note of its own that no
// other message replaces: offline use unavailable (and why), a build that could
// not be kept for offline use (and why), a new version that a reload gives.

function unavailable(why) {
  return `Offline use is unavailable: ${why}.`;
}

// `note(text)` shows the note.
export function keepOffline(note) {
  let container;
  try {
    container = navigator.serviceWorker;
  } catch (error) {
    // Firefox with site data blocked
    note(unavailable('the browser keeps no data for this site'));
    return;
  }
  if (!container) {
    note(unavailable(isSecureContext ? 'this browser has no service workers' :
                         'the page must be served over https (or from this machine) for it'));
    return;
  }
  const opened = container.controller;
  container.addEventListener('message', ({data}) => {
    if (data && data.installFailed)
      note(`This version of the page could not be kept for offline use (${data.installFailed}); ` +
           'the browser tries again on a later visit.');
  });
  container.startMessages();
  // A page opened from a build the worker kept: a newer build took over.
  container.addEventListener('controllerchange', () => {
    if (opened !== null) note('A new version of the page is ready: reload the page for it.');
  });
  container.register('sw.js').catch(error => {
    const blocked = error.name === 'SecurityError' || /denied|storage|cookie/i.test(error.message);
    note(unavailable(blocked ? 'the browser keeps no data for this site' : error.message));
  });
}
