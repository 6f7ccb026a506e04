/*
 * Answers the engine's requests for the application's scheme: WwwFile decides, and the job gets
 * either an error or the opened file.
 */
#include "core/WwwSchemeHandler.h"

#include "core/WwwFile.h"
#include "core/WwwOrigin.h"
#include "platform/storage/ApplicationFolders.h"

#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

void WwwSchemeHandler::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QQuickWebEngineProfile *profile = QQuickWebEngineProfile::defaultProfile();
    // The profile doesn't take ownership of a handler it is given; as its parent it deletes this
    // one.
    profile->installUrlSchemeHandler(WwwOrigin::scheme, new WwwSchemeHandler(profile));
}

void WwwSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job) {
    const WwwFile answer = WwwFile::resolve(job->requestUrl(), ApplicationFolders::wwwDir());
    if (answer.outcome == WwwFile::Outcome::Refused) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The engine reads the file after this function has returned, so the job owns it and deletes
    // it with itself.
    auto *file = new QFile(answer.path, job);
    if (answer.outcome == WwwFile::Outcome::Missing || !file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(answer.mimeType, file);
}
