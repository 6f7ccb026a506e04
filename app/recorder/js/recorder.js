// Put in every page while lumo-debug records or picks: tells native code what a person clicks,
// types and chooses in the page, with the facts a locator is chosen from, as console messages
// marked "lumo-record ". lumoRecorder.describe(x, y) answers the same facts for a point.
(() => {
  if (window.lumoRecorder) return;
  const mark = 'lumo-record ';
  const actionable = 'button, a[href], input, select, textarea, label, summary, [role=button], [role=link], ' +
                     '[role=checkbox], [role=tab], [role=menuitem], [onclick], [data-testid]';
  const textEntry = /^(text|search|email|url|tel|password|number|date|time|datetime-local|month|week)$/;

  const squeeze = text => (text || '').replace(/\s+/g, ' ').trim();
  const textOf = element => squeeze(element.textContent);
  const ownText = element => squeeze(element.innerText !== undefined ? element.innerText : element.textContent);

  // The accessible name as the engine gives it for the common cases: a label, a labelled control,
  // or a button's or a link's own text.
  function nameOf(element) {
    const label = element.getAttribute('aria-label');
    if (label) return squeeze(label);
    const labelledBy = element.getAttribute('aria-labelledby');
    if (labelledBy) {
      return squeeze(labelledBy.split(/\s+/).map(id => document.getElementById(id)?.textContent ?? '').join(' '));
    }
    if (element.labels && element.labels.length) return textOf(element.labels[0]);
    const tag = element.tagName;
    if (tag === 'INPUT' && /^(button|submit|reset)$/.test(element.type)) return squeeze(element.value);
    if (tag === 'IMG') return squeeze(element.alt);
    if (tag === 'BUTTON' || tag === 'A' || tag === 'SUMMARY' || tag === 'OPTION' || /^H[1-6]$/.test(tag) ||
        /^(button|link|tab|menuitem|checkbox)$/.test(element.getAttribute('role') || '')) {
      return ownText(element);
    }
    return squeeze(element.getAttribute('title') || element.getAttribute('placeholder') || '');
  }

  // The document itself is named by its title.
  function nameUnique(element, name) {
    if (!name || name === squeeze(document.title)) return false;
    let same = 0;
    for (const other of document.querySelectorAll('*')) {
      if (nameOf(other) === name && ++same > 1) return false;
    }
    return same === 1;
  }

  // Unique when no other element holds the text without a child that holds it too.
  function textUnique(element, text) {
    if (!text) return false;
    const holders = [...document.body.querySelectorAll('*')].filter(e =>
      !/^(SCRIPT|STYLE)$/.test(e.tagName) && textOf(e).includes(text) &&
      ![...e.children].some(child => textOf(child).includes(text)));
    return holders.length === 1 && (holders[0] === element || element.contains(holders[0]));
  }

  function uniqueId(element) {
    const id = element.id;
    return id && document.querySelectorAll(`[id="${CSS.escape(id)}"]`).length === 1 ? id : '';
  }

  // From the nearest ancestor with a unique id (or the body), each step by tag, counted among its
  // kind where it has siblings of the same tag.
  function cssPath(element) {
    const steps = [];
    for (let e = element; e && e !== document.body && e !== document.documentElement; e = e.parentElement) {
      const anchor = uniqueId(e);
      if (anchor) { steps.unshift(`#${CSS.escape(anchor)}`); return steps.join(' > '); }
      const tag = e.tagName.toLowerCase();
      const alike = e.parentElement ? [...e.parentElement.children].filter(c => c.tagName === e.tagName) : [e];
      steps.unshift(alike.length > 1 ? `${tag}:nth-of-type(${alike.indexOf(e) + 1})` : tag);
    }
    steps.unshift('body');
    return steps.join(' > ');
  }

  function facts(element) {
    const testId = element.getAttribute('data-testid') || '';
    const name = nameOf(element);
    const text = textOf(element);
    const rect = element.getBoundingClientRect();
    return {
      testId: testId && document.querySelectorAll(`[data-testid="${CSS.escape(testId)}"]`).length === 1 ? testId : '',
      id: uniqueId(element),
      name, nameUnique: nameUnique(element, name),
      text, textUnique: textUnique(element, text),
      cssPath: cssPath(element),
      rect: { x: rect.left, y: rect.top, width: rect.width, height: rect.height },
    };
  }

  const report = (kind, element, value) =>
    console.log(mark + JSON.stringify({ kind, target: facts(element), value: value ?? '', page: location.href }));
  const isTextEntry = e => e.tagName === 'TEXTAREA' || (e.tagName === 'INPUT' && textEntry.test(e.type)) ||
                           e.isContentEditable;

  document.addEventListener('click', event => {
    if (!event.isTrusted || !(event.target instanceof Element)) return;
    const element = event.target.closest(actionable) || event.target;
    // A field is filled and a list chosen from by their own steps; a click on a label clicks its control.
    if (isTextEntry(element) || element.tagName === 'SELECT' || element.tagName === 'OPTION') return;
    if (element.tagName === 'LABEL' && element.control && event.detail === 0) return;
    report('click', element);
  }, true);
  document.addEventListener('input', event => {
    const element = event.target;
    if (event.isTrusted && element instanceof Element && isTextEntry(element)) {
      report('type', element, element.isContentEditable ? element.textContent : element.value);
    }
  }, true);
  document.addEventListener('change', event => {
    const element = event.target;
    if (event.isTrusted && element instanceof HTMLSelectElement) report('choose', element, element.value);
  }, true);

  window.lumoRecorder = {
    // The element at a point of the page's view (CSS pixels), and the one a click there acts on.
    describe(x, y) {
      const element = document.elementFromPoint(x, y);
      if (!element) return null;
      const acted = element.closest(actionable) || element;
      return { element: facts(element), acted: facts(acted) };
    },
  };
})();
