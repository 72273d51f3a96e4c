#include "SoftwareScene.h"
#include "Views/LiquidCanvas.h"
#include "Views/LiquidPainter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(KavenluftPlugin)

// The cost of drawing one frame of a moving liquid on the CPU, and of drawing it and handing it
// to the software scene graph, as shares of a 60 Hz frame, next to the cost of one plain QPainter
// fill of the outline. Runs at the screen's scale, then once more at scale 2:
//   build/bin/kavenluft_bench_liquid_drawing

namespace {

constexpr double frameMilliseconds = 1000.0 / 60;
constexpr int frames = 360;
constexpr int warmUp = 20;
constexpr QSize canvasSize {428, 706};

// The liquid hovered, rippled, opened, splashed by a panel and back, resized, closed and opened
// again, with the progress line moving all the while.
class MovingLiquid {
public:
    MovingLiquid()
        : m_model([this] { return m_now; })
    {
    }

    LiquidModel& model() { return m_model; }
    double fraction() const { return 0.15 + 0.85 * (m_frame % 150) / 150.0; }

    void advance()
    {
        switch (m_frame % frames) {
        case 0:
            m_model.setPointer(QPointF(260, 210));
            m_model.wake();
            break;
        case 30:
            m_model.ripple();
            break;
        case 60:
            m_model.setPointer(std::nullopt);
            m_model.setOpen(true);
            break;
        case 150:
            m_model.updateTargetHeight(300);
            m_model.splash(-90);
            break;
        case 200:
            m_model.updateTargetHeight(470);
            m_model.splash(70);
            break;
        case 240:
            m_model.setOpen(false);
            break;
        case 300:
            m_model.setOpen(true);
            break;
        case 340:
            m_model.setOpen(false);
            break;
        }
        ++m_frame;
        m_now += 1.0 / 60;
        m_model.tick();
    }

private:
    double m_now = 0;
    int m_frame = 0;
    LiquidModel m_model;
};

struct Spread {
    double median = 0;
    double percentile95 = 0;
};

Spread spreadOf(std::vector<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    const auto at
        = [&](double share) { return milliseconds[std::size_t(std::ceil(share * milliseconds.size())) - 1]; };
    return {at(0.5), at(0.95)};
}

// Runs `frame` once per frame of the moving liquid and times what `timed` does.
Spread measure(const std::function<void(MovingLiquid&)>& timed)
{
    MovingLiquid liquid;
    std::vector<double> milliseconds;
    for (int n = 0; n < warmUp + frames; ++n) {
        liquid.advance();
        const auto start = std::chrono::steady_clock::now();
        timed(liquid);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (n >= warmUp)
            milliseconds.push_back(took.count());
    }
    return spreadOf(milliseconds);
}

void print(const char* what, Spread spread)
{
    std::printf("  %-44s median %5.1f %%   95th percentile %5.1f %%\n", what,
        100 * spread.median / frameMilliseconds, 100 * spread.percentile95 / frameMilliseconds);
}

// The orb's arrangement while unfolded: the panel's content masked by the liquid, the canvas
// the window's background.
const QByteArray maskedPanel = R"(
    import QtQuick
    import Kavenluft
    Item {
        width: 428
        height: 706
        LiquidCanvas { id: canvas; objectName: "canvas"; tint: "#7fe3c3"; windowBackground: true }
        Item {
            x: 44
            y: 36
            width: 340
            height: 600
            Rectangle { anchors.fill: parent; color: "#303030" }
            LiquidMask { x: -44; y: -36; canvas: canvas }
        }
    }
)";

const QByteArray canvasAlone = R"(
    import QtQuick
    import Kavenluft
    Item {
        width: 428
        height: 706
        LiquidCanvas { objectName: "canvas"; tint: "#7fe3c3"; windowBackground: true }
    }
)";

Spread measureScene(const QByteArray& qml)
{
    SoftwareScene scene(canvasSize);
    QQuickItem* root = scene.load(qml);
    auto* canvas = root ? root->findChild<LiquidCanvas*>(QStringLiteral("canvas")) : nullptr;
    if (!canvas)
        qFatal("The benchmark's scene does not load");
    return measure([&scene, canvas](MovingLiquid& liquid) {
        canvas->setLiquid(&liquid.model());
        canvas->setFraction(liquid.fraction());
        scene.renderFrame();
    });
}

void run(qreal scale)
{
    std::printf(
        "Liquid at scale %g, %d frames of a moving liquid, as shares of a 16.7 ms frame:\n", scale, frames);
    LiquidPainter painter;
    print("drawing", measure([&painter, scale](MovingLiquid& liquid) {
        painter.paint(
            liquid.model().outline(), {liquid.fraction(), QColor(0x7f, 0xe3, 0xc3), 1}, canvasSize, scale);
    }));
    print("drawing + handing to the scene graph", measureScene(canvasAlone));
    print("  the same with the unfolded panel masked", measureScene(maskedPanel));

    QImage target(canvasSize * scale, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);
    print("for scale: one plain QPainter fill of the outline", measure([&target](MovingLiquid& liquid) {
        const LiquidOutline outline = liquid.model().outline();
        QPainter fill(&target);
        fill.setRenderHint(QPainter::Antialiasing);
        fill.setPen(Qt::NoPen);
        fill.setBrush(Qt::black);
        fill.drawPolygon(outline.points.data(), int(outline.points.size()), Qt::WindingFill);
    }));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool again = argc > 1 && qstrcmp(argv[1], "--at-scale-2") == 0;
    QGuiApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    // The scene graph takes its scale from the screen, so scale 2 needs a process of its own.
    QQuickWindow probe;
    run(probe.effectiveDevicePixelRatio());
    if (again)
        return 0;
    QProcess twice;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    twice.setProcessEnvironment(environment);
    twice.setProcessChannelMode(QProcess::ForwardedChannels);
    std::fflush(stdout);
    twice.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--at-scale-2")});
    twice.waitForFinished(-1);
    return twice.exitCode();
}
