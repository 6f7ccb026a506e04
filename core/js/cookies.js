// Each write of document.cookie, told to the native side (binding __lumoCookies) after it took effect.
(() => {
  const tell = globalThis.__lumoCookies;
  const cookie = Object.getOwnPropertyDescriptor(Document.prototype, 'cookie');
  if (typeof tell !== 'function' || !cookie || !cookie.set) return;
  Object.defineProperty(Document.prototype, 'cookie', {
    configurable: true, enumerable: cookie.enumerable, get: cookie.get,
    set(value) { cookie.set.call(this, value); tell(''); }
  });
})();
