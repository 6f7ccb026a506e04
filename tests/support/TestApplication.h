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

    // Runs the test object's tests, then ends it, what it deleted later and the QML engine, so that
    // nothing is left at exit but what a test really leaked.
    template <typename TestClass> static int run(int argc, char **argv) {
        int status = 0;
        failOnQmlWarnings();
        {
            TestClass test;
            status = QTest::qExec(&test, argc, argv);
        }
        tearDown();
        return status;
    }

private:
    // Every warning of the QML engine (a mistyped name in QML, a failed binding, a property set by
    // name that does not exist) fails the test function that caused it instead of printing a line.
    static void failOnQmlWarnings();
    static void tearDown();
};

#define LUMO_TEST_MAIN(TestClass)                                                                            \
    int main(int argc, char **argv) {                                                                        \
        TestApplication::prepare();                                                                          \
        QGuiApplication app(argc, argv);                                                                     \
        TestApplication::setUp();                                                                            \
        return TestApplication::run<TestClass>(argc, argv);                                                  \
    }

// The same, for a program whose tests run on another fixture application folder.
#define LUMO_TEST_MAIN_FOR_APP(TestClass, fixtureApp)                                                        \
    int main(int argc, char **argv) {                                                                        \
        TestApplication::prepare();                                                                          \
        QGuiApplication app(argc, argv);                                                                     \
        TestApplication::setUp(TestApplication::fixturePath(QStringLiteral(fixtureApp)));                    \
        return TestApplication::run<TestClass>(argc, argv);                                                  \
    }
