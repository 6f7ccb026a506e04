#pragma once

#include "core/WebView.h"

#include <memory>

// Keeps one page web view made ahead, its renderer process already started, so that a new page
// does not wait for a renderer to start. Each page still has a renderer of its own.
class WebViewPool {
public:
    // The spare web view, or a new one when there is none. The next spare is made once the view taken
    // has loaded its first page and the processors have time to spare (ProcessorIdle).
    static std::unique_ptr<WebView> take();
    // Makes the spare now (for example right after the first page has loaded).
    static void prepareSpare();
};
