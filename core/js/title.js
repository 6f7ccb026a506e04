// The page's title, told to the native side (binding __lumoTitle) whenever it changes.
// The title lives in <head>, which the parser adds after the document is made and a script may
// replace: the document's top two levels are watched for it, and the whole of the current <head>.
// An empty title is not told before a title has been.
(() => {
  const tell = globalThis.__lumoTitle;
  if (typeof tell !== 'function' || window !== window.top) return;
  let told = '';
  let watchedHead = null;
  const tellChange = () => {
    if (document.title !== told) tell(told = document.title);
  };
  const inHead = new MutationObserver(tellChange);
  const watchHead = () => {
    if (document.documentElement) outer.observe(document.documentElement, { childList: true });
    if (document.head && document.head !== watchedHead) {
      watchedHead = document.head;
      inHead.disconnect();
      inHead.observe(watchedHead, { childList: true, subtree: true, characterData: true });
    }
    tellChange();
  };
  const outer = new MutationObserver(watchHead);
  outer.observe(document, { childList: true });
  watchHead();
})();
