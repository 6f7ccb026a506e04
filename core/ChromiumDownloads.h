#pragma once

class DevToolsClient;

// Downloads as the other engine has them: a page's download saves no file and logs nothing. Chromium
// would save it in the user's own Downloads folder, outside the application's home; the run's browser
// denies downloads instead (Browser.setDownloadBehavior). A tool attached through the inspector
// (Playwright) may set a behaviour of its own.
class ChromiumDownloads {
public:
    // Once per browser, and again whenever it is started again; later calls for the same client do
    // nothing.
    static void denyIn(DevToolsClient &client);
};
