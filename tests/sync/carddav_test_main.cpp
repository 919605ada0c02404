// The CardDAV tests need Qt's event loop machinery (the client runs each request in a local
// loop) but no display: one QCoreApplication for the whole program, never run.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
