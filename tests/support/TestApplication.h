#pragma once

#include <QGuiApplication>
#include <QString>
#include <QtTest>

// The process set-up every test program shares: the web engine's environment (offscreen), the
// fixture application folder and a fresh home directory.
class TestApplication {
public:
    static void prepare();
    static void setUp(const QString &appDir = fixtureAppDir());
    static QString fixtureAppDir();
    static QString fixturePath(const QString &relative);
};

#define LUMO_TEST_MAIN(TestClass)                                                                            \
    int main(int argc, char **argv) {                                                                        \
        TestApplication::prepare();                                                                          \
        QGuiApplication app(argc, argv);                                                                     \
        TestApplication::setUp();                                                                            \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

// The same, for a program whose tests run on another fixture application folder.
#define LUMO_TEST_MAIN_FOR_APP(TestClass, fixtureApp)                                                        \
    int main(int argc, char **argv) {                                                                        \
        TestApplication::prepare();                                                                          \
        QGuiApplication app(argc, argv);                                                                     \
        TestApplication::setUp(TestApplication::fixturePath(QStringLiteral(fixtureApp)));                    \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
