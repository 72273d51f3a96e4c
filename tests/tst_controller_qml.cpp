/*
 * Creates an inline QML object against a live controller and checks the traffic both ways. Its
 * bindings first read the starting values, then `edit()` assigns single record fields from QML.
 * The new values must show up in the C++ records, in the bound property and in the stored JSON.
 */
#include "ControllerFixture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

// The views read the controller's records field by field and write single fields back.
class ControllerQmlTest : public QObject {
    Q_OBJECT

private slots:
    void readAndWriteSingleFields();
};

void ControllerQmlTest::readAndWriteSingleFields()
{
    ControllerFixture f;
    CaffeinateController& controller = f.controller();
    QQmlEngine engine;
    // Has to precede `create()`, because the bindings look up `controller` as the object is built.
    engine.rootContext()->setContextProperty(QStringLiteral("controller"), &controller);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property int minutes: controller.options.durationMinutes
            property string mode: controller.melatonin.mode
            property bool running: controller.session !== null
            property int entries: controller.log.count
            function edit() {
                controller.options.durationMinutes = 90
                controller.options.flags = ["u", "i"]
                controller.melatonin.mode = "until"
            }
        }
    )",
        QUrl());
    std::unique_ptr<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));
    QCOMPARE(view->property("minutes").toInt(), 60);
    QCOMPARE(view->property("mode").toString(), QStringLiteral("duration"));
    QCOMPARE(view->property("running").toBool(), false);

    QMetaObject::invokeMethod(view.get(), "edit");
    QCOMPARE(controller.options().durationMinutes, 90);
    // The QML list is ["u", "i"], the record holds a set, so the order written is lost.
    QCOMPARE(controller.options().flags, (std::set {CaffeinateFlag::idle, CaffeinateFlag::user}));
    QCOMPARE(controller.melatonin().mode, MelatoninMode::until);
    QCOMPARE(view->property("minutes").toInt(), 90);
    QCOMPARE(
        CaffeinateOptions::fromJson(f.platform.stored.value(QStringLiteral("options")))->durationMinutes, 90);

    // Appended from C++, so `entries` reaches 1 only if the log announces its new count to the
    // binding.
    controller.log()->append(LogEntry::Kind::info, QStringLiteral("x"));
    QCOMPARE(view->property("entries").toInt(), 1);
}

QTEST_GUILESS_MAIN(ControllerQmlTest)
#include "tst_controller_qml.moc"
