// window.open as the page's own view takes it: the location, resolved against the document, goes to
// the native side (binding __lumoWindowOpen), which loads it in this view under the navigation
// rules, and no window is made (the caller gets null, as from a blocked popup). A window made for it
// would share the page's renderer, where holding it before its first request stalls the page too.
(() => {
  const tell = globalThis.__lumoWindowOpen;
  if (typeof tell !== 'function' || window !== window.top) return;
  window.open = function open(url) {
    const text = url === undefined || url === null ? '' : String(url);
    if (text !== '') tell(new URL(text, document.baseURI).href);
    return null;
  };
})();
