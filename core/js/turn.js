// At each document's creation, ahead of the page's own listeners: once armed for a turn
// (window.__lumoTurn.arm()), a resize heard before the turn's orientationchange is held, and the
// page is given one just after it.
(() => {
  if (window !== top || window.__lumoTurn) return;
  let armed = false, held = false;
  addEventListener('resize', event => {
    if (armed) { event.stopImmediatePropagation(); held = true; }
  }, true);
  addEventListener('orientationchange', () => {
    if (!armed) return;
    armed = false;
    if (held) { held = false; setTimeout(() => dispatchEvent(new Event('resize'))); }
  }, true);
  Object.defineProperty(window, '__lumoTurn', { value: { arm: () => { armed = true; held = false; } } });
})();
