import QtQuick

// A number that follows `target` the way `motion` says: after its delay, eased out over its
// duration or on its spring.
QtObject {
    id: follower

    property real target
    property var motion
    readonly property real value: motion.isSpring ? sprung : eased

    property real eased: target
    property real sprung: target

    Behavior on eased {
        enabled: !follower.motion.isSpring
        SequentialAnimation {
            PauseAnimation { duration: follower.motion.delay }
            NumberAnimation {
                duration: follower.motion.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
            }
        }
    }
    Behavior on sprung {
        enabled: follower.motion.isSpring
        SequentialAnimation {
            PauseAnimation { duration: follower.motion.delay }
            SpringAnimation {
                spring: follower.motion.spring
                damping: follower.motion.damping
                epsilon: 0.001
            }
        }
    }
}
