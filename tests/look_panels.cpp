// Shows one settings panel in its detail frame on the liquid's colour, with a real controller on
// the fake platform, so it can be looked at as a user sees it (under Xvfb with a screenshot).
// Not a test and not installed: look_panels <panel> [state …]
//   states: until, duration, after, command, lid-on, countdown, allow, auto, display, busy,
//   short (a frame of 300 points, so the content scrolls)
#include "ControllerFixture.h"
#include "Views/Components.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Pulls in the statically linked QML plugin; without it the scene's `import Kavenluft` would not
// be found.
Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

int main(int argc, char** argv)
{
    // Has to be set before the first QQuickWindow exists. The software renderer needs no graphics
    // card, which suits Xvfb.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // takeFirst() also removes the panel from the list, so the loop below sees only states. With
    // no arguments the panel is "duration" and the loop does nothing.
    const QString panel = arguments.isEmpty() ? QStringLiteral("duration") : arguments.takeFirst();

    qreal maxHeight = 706;
    // Declared before the engine and the window, so the controller outlives the QML that points to
    // it.
    ControllerFixture f;
    CaffeinateController& controller = f.controller();
    // States are applied in the order given and before the scene is made, so the panel opens in
    // the finished state.
    for (const QString& state : arguments) {
        if (state == QLatin1String("until") || state == QLatin1String("duration")) {
            // The argument itself is the mode's value, and it goes to both the caffeinate and the
            // melatonin options, so the same word works whichever of the two a panel shows.
            controller.changeOptions([&state](CaffeinateOptions& o) { o.setTimeoutModeValue(state); });
            controller.changeMelatonin([&state](MelatoninOptions& m) { m.setModeValue(state); });
        } else if (state == QLatin1String("after")) {
            controller.setSleepsAfterCaffeinate(true);
        } else if (state == QLatin1String("command")) {
            controller.changeOptions([](CaffeinateOptions& o) {
                o.commandEnabled = true;
                o.command = QStringLiteral("make");
            });
        } else if (state == QLatin1String("lid-on")) {
            // The fake lid has to change first, so that refreshLid() has a new value to find.
            f.setSleepDisabled(true);
            controller.refreshLid();
        } else if (state == QLatin1String("countdown")) {
            controller.startMelatonin(30);
        } else if (state == QLatin1String("allow")) {
            controller.changeOptions(
                [](CaffeinateOptions& o) { o.screenSaverMode = ScreenSaverMode::allow; });
        } else if (state == QLatin1String("auto")) {
            controller.changeOptions([](CaffeinateOptions& o) { o.autoScreenSaver = true; });
        } else if (state == QLatin1String("display")) {
            controller.changeOptions([](CaffeinateOptions& o) { o.flags.insert(CaffeinateFlag::display); });
        } else if (state == QLatin1String("short")) {
            maxHeight = 300;
        } else if (state == QLatin1String("busy")) {
            // The platform looks a tool's path up at each request, so the replacement must be in
            // place before the controller is asked for the change; otherwise the fixture's
            // ordinary pkexec could still be used.
            f.platform.tools[Platform::Tool::pkexec] = fixture("pkexec-held");
            controller.setStaysAwakeClosed(true);
        } else {
            qCritical().noquote() << "unknown state:" << state;
            // A mistyped state ends the program before a window appears; 2 tells this apart from
            // 1, a scene that could not be built.
            return 2;
        }
    }

    QQmlEngine engine;
    // The scene reads these three names while it is being created, so they must be set before
    // create().
    engine.rootContext()->setContextProperty(QStringLiteral("shownController"), &controller);
    engine.rootContext()->setContextProperty(QStringLiteral("panelName"), panel);
    engine.rootContext()->setContextProperty(QStringLiteral("frameHeight"), maxHeight);
    QQmlComponent component(&engine);
    // The frame is as high as its content up to the limit: content of 900 points gives 706, or 300
    // with "short", while content of 250 stays at 250.
    component.setData(R"(
        import QtQuick
        import Kavenluft
        Rectangle {
            width: 428
            height: Math.min(detail.implicitHeight, frameHeight)
            color: Theme.liquid
            SettingsDetail {
                id: detail
                width: parent.width
                height: parent.height
                controller: shownController
                panel: panelName
                maxHeight: frameHeight
            }
        }
    )",
        QUrl(QStringLiteral("qrc:/look/Scene.qml")));
    // create() leaves ownership with the caller. A null here means either that the source failed
    // to load or that its root is not an item.
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    if (!root) {
        qCritical().noquote() << component.errorString();
        return 1;
    }
    QQuickWindow window;
    window.setTitle(QStringLiteral("Kavenluft – ") + panel);
    window.setColor(Theme::liquid.color());
    // This sets only the visual parent, without which the item would not be drawn; the unique_ptr
    // still owns it.
    root->setParentItem(window.contentItem());
    const auto fit = [&] { window.resize(int(root->width()), int(root->height())); };
    // Only the height is watched, because the scene's width is fixed at 428. The signal reports
    // later changes, so the direct call below sets the first size.
    QObject::connect(root.get(), &QQuickItem::heightChanged, &window, fit);
    fit();
    // A fixed corner lets a screenshot be taken at known coordinates.
    window.setPosition(0, 0);
    window.show();
    return app.exec();
}
