/*
 * Backs Application with a QApplication owned through Impl, so Qt's application object lives
 * exactly as long as the Application; Run, Quit and Exists use Qt's static calls.
 */
#include <QApplication>

#include "platform/ui/application.h"

namespace ui {

struct Application::Impl {
    QApplication app;
    Impl(int& argc, char** argv) : app(argc, argv) {}
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}

Application::~Application() = default;

int Application::Run() { return QApplication::exec(); }

void Application::Quit(int code) { QApplication::exit(code); }

bool Application::Exists() { return QApplication::instance() != nullptr; }

}  // namespace ui
