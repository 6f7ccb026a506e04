#include "core/ChromiumPageTitle.h"

namespace {

// The title lives in <head>, which the parser adds after the document is made and a script may
// replace: the document's top two levels are watched for it, and the whole of the current <head>.
// An empty title is not told before a title has been.
constexpr char watcherScript[] = R"((() => {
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
})();)";

} // namespace

const QString &ChromiumPageTitle::pageScript() {
    static const QString script = QString::fromUtf8(watcherScript);
    return script;
}

void ChromiumPageTitle::toldByPage(const QString &title) {
    text_ = title;
    told_ = true;
}

// The answer may come after the watcher's first word, and then holds an older title.
void ChromiumPageTitle::readFromHistory(const QString &title) {
    if (!told_)
        text_ = title;
}
