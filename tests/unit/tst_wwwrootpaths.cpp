// Absolute paths of a page from www/ read against www/ as a web server's root, and nothing else;
// the application's own origin names the files of www/ and nothing outside it, and answers a
// single-page app's routes with its start page's document.
#include "core/AppRoutes.h"
#include "core/WwwOrigin.h"
#include "core/WwwRootPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks the mappings between page addresses and files under www/: WwwRootPaths::resolve() for
// absolute file paths, WwwOrigin in both directions, and AppRoutes::servedFile() for routes.
// initTestCase() builds one small folder tree, which the tables then only read. In each table an
// empty expected value means that the address is refused or left as it is. The refused rows mostly
// point at files that do exist outside www/, so they can't pass just because nothing was found.
class WwwRootPathsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // www lies one level below app, so that a path climbing out by one step reaches
    // app/secret.txt.
    QString www() const { return dir_.filePath(QStringLiteral("app/www")); }
    QUrl file(const QString &path) const { return QUrl::fromLocalFile(path); }

private slots:
    void initTestCase() {
        QDir(dir_.path()).mkpath(QStringLiteral("app/www/assets"));
        // Two files lie inside www, one beside it and one further up. They stay empty, as only
        // their paths matter.
        for (const QString &name :
             {QStringLiteral("app/www/index.html"), QStringLiteral("app/www/assets/a.js"),
              QStringLiteral("app/secret.txt"), QStringLiteral("outside.js")}) {
            QFile f(dir_.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The link's own path is inside www and its target is not, so a check that compares path
        // text without following links would let it through.
        QVERIFY(QFile::link(dir_.filePath(QStringLiteral("outside.js")),
                            www() + QStringLiteral("/assets/link.js")));
    }

    void resolve_data() {
        QTest::addColumn<QUrl>("request");
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QString>("expected"); // empty: stays as it is
        const QUrl page = file(www() + "/index.html");
        // resolve() answers with links followed, and the temporary folder itself may lie behind
        // one, so the expected paths must be canonical. This works only because the folder exists
        // by now: for a missing path the result would be empty.
        const QString inWww = QFileInfo(www()).canonicalFilePath();
        QTest::newRow("absolute asset") << file("/assets/a.js") << page << inWww + "/assets/a.js";
        QTest::newRow("query kept") << QUrl("file:///assets/a.js?v=2") << page << inWww + "/assets/a.js?v=2";
        // resolve() changes an address only when the file is there, unlike fileLocation(), which
        // maps a missing file too.
        QTest::newRow("missing in www") << file("/assets/none.js") << page << "";
        QTest::newRow("already inside www") << file(www() + "/assets/a.js") << page << "";
        // Joined to www this path would name app/secret.txt, which exists, so the refusal is due
        // to the climbing.
        QTest::newRow("climbing out") << QUrl("file:///../secret.txt") << page << "";
        QTest::newRow("link leading out") << file("/assets/link.js") << page << "";
        // The request is one that works for a page of www; only the asking page differs from the
        // first row.
        QTest::newRow("page outside www") << file("/assets/a.js") << file(dir_.filePath("outside.js")) << "";
        QTest::newRow("remote page") << file("/assets/a.js") << QUrl("http://127.0.0.1/index.html") << "";
        QTest::newRow("remote request") << QUrl("http://127.0.0.1/assets/a.js") << page << "";
    }
    void resolve() {
        QFETCH(QUrl, request);
        QFETCH(QUrl, page);
        QFETCH(QString, expected);
        const auto resolved = WwwRootPaths::resolve(request, page, www());
        if (expected.isEmpty()) {
            QVERIFY2(!resolved, qPrintable(resolved ? resolved->toString() : QString()));
            return;
        }
        QVERIFY(resolved);
        // toLocalFile() leaves out the query, so it is put back by hand to show that it was kept.
        QCOMPARE(resolved->toLocalFile() + (resolved->hasQuery() ? "?" + resolved->query() : QString()),
                 expected);
    }

    void origin_data() {
        QTest::addColumn<QUrl>("location");
        QTest::addColumn<QString>("expected"); // empty: no file of www/
        // Absolute but not canonical: fileLocation() keeps www as it was given and does not
        // replace links in its path.
        const QString inWww = QDir(www()).absolutePath();
        QTest::newRow("page") << WwwOrigin::url("index.html") << inWww + "/index.html";
        QTest::newRow("query and fragment kept")
            << WwwOrigin::url("assets/a.js?v=2#top") << inWww + "/assets/a.js?v=2#top";
        // The root maps to the folder itself; choosing a start page for it is left to AppRoutes.
        QTest::newRow("root") << QUrl("lumo://app/") << inWww;
        QTest::newRow("missing file") << QUrl("lumo://app/none.js") << inWww + "/none.js";
        QTest::newRow("climbing out") << QUrl("lumo://app/../secret.txt") << "";
        // %2e%2e decodes to two dots, so the check has to hold for the decoded path as well.
        QTest::newRow("climbing out, encoded") << QUrl("lumo://app/%2e%2e/secret.txt") << "";
        QTest::newRow("link leading out") << WwwOrigin::url("assets/link.js") << "";
        QTest::newRow("another host") << QUrl("lumo://other/index.html") << "";
        QTest::newRow("file") << file(www() + "/index.html") << "";
    }
    void origin() {
        QFETCH(QUrl, location);
        QFETCH(QString, expected);
        const QUrl mapped = WwwOrigin::fileLocation(location, www());
        if (expected.isEmpty()) {
            // A refused address comes back unchanged instead of empty. For the last row that is a
            // file address, which is therefore returned as it was.
            QCOMPARE(mapped, location);
            return;
        }
        QVERIFY2(mapped.isLocalFile(), qPrintable(mapped.toString()));
        QCOMPARE(mapped.toLocalFile() + (mapped.hasQuery() ? "?" + mapped.query() : QString()) +
                     (mapped.hasFragment() ? "#" + mapped.fragment() : QString()),
                 expected);
    }

    void fileLocationToOrigin_data() {
        QTest::addColumn<QUrl>("location");
        QTest::addColumn<QString>("expected"); // empty: not a file of www/
        // The fragment is added after the address has been turned into text, so that its #
        // separates it and is not encoded as part of the path.
        QTest::newRow("page with fragment")
            << QUrl(file(www() + "/index.html").toString() + "#/native") << "lumo://app/index.html#/native";
        // Dots that stay within www are allowed and are gone from the resulting address.
        QTest::newRow("through a dot-dot inside")
            << file(www() + "/assets/../index.html") << "lumo://app/index.html";
        QTest::newRow("outside www") << file(dir_.filePath("app/secret.txt")) << "";
        QTest::newRow("link leading out") << file(www() + "/assets/link.js") << "";
        QTest::newRow("remote") << QUrl("http://127.0.0.1/index.html") << "";
    }
    void fileLocationToOrigin() {
        QFETCH(QUrl, location);
        QFETCH(QString, expected);
        const auto origin = WwwOrigin::fromFileLocation(location, www());
        QCOMPARE(origin ? origin->toString() : QString(), expected);
    }

    void routes_data() {
        QTest::addColumn<QUrl>("location");
        QTest::addColumn<QString>("startPage");
        QTest::addColumn<QString>("expected"); // empty: not found
        QTest::newRow("a file") << QUrl("lumo://app/assets/a.js") << "index.html"
                                << "/assets/a.js";
        QTest::newRow("root") << QUrl("lumo://app/") << "index.html"
                              << "/index.html";
        // The last part has no extension and no such file exists, so it counts as a route and gets
        // the start page's file.
        QTest::newRow("route") << QUrl("lumo://app/native") << "index.html"
                               << "/index.html";
        QTest::newRow("deep route with query") << QUrl("lumo://app/users/7?tab=2") << "index.html"
                                               << "/index.html";
        // The fragment belongs to the page and not to the file, so it is cut before the file is
        // looked up.
        QTest::newRow("start page with fragment") << QUrl("lumo://app/native") << "assets/a.js#/x"
                                                  << "/assets/a.js";
        QTest::newRow("start page an app address") << QUrl("lumo://app/native") << "lumo://app/assets/a.js"
                                                   << "/assets/a.js";
        // A remote start page names no file of www, so routes fall back on index.html.
        QTest::newRow("remote start page") << QUrl("lumo://app/native") << "http://127.0.0.1/"
                                           << "/index.html";
        // An extension marks a request for a file. Answering it with the start page would hand
        // HTML to a page that asked for a script.
        QTest::newRow("missing file with an extension") << QUrl("lumo://app/none.js") << "index.html"
                                                        << "";
        // Without an extension this looks like a route, but leaving www is refused before the
        // start page is considered.
        QTest::newRow("route climbing out") << QUrl("lumo://app/../native") << "index.html"
                                            << "";
        // There is no second fallback: a local start page that is missing makes the route not
        // found, although index.html exists.
        QTest::newRow("start page missing") << QUrl("lumo://app/native") << "none.html"
                                            << "";
        QTest::newRow("another host") << QUrl("lumo://other/native") << "index.html"
                                      << "";
    }
    void routes() {
        QFETCH(QUrl, location);
        QFETCH(QString, startPage);
        QFETCH(QString, expected);
        const auto served = AppRoutes::servedFile(location, www(), startPage);
        // Cuts the folder's path off the front by its length, so app/www/index.html under the
        // temporary folder is compared as /index.html. Nothing served compares as empty.
        QCOMPARE(served ? served->mid(QDir(www()).absolutePath().size()) : QString(), expected);
    }
};

QTEST_GUILESS_MAIN(WwwRootPathsTest)
#include "tst_wwwrootpaths.moc"
