// The simulated device as pages see it: the screen's size in points, its pixel ratio, touch points
// and orientation. The container fills in DEVICE before injecting this at document creation, and
// calls window.__lumoDevice.turn(width, height, angle) when the screen turns.
(function () {
    'use strict';
    var device = DEVICE;
    if (window.__lumoDevice)
        return;

    function define(object, name, getter) {
        try {
            Object.defineProperty(object, name, { get: getter, configurable: true });
        } catch (e) {
            // A property the engine will not let go of keeps its own value.
        }
    }

    define(Screen.prototype, 'width', function () { return device.width; });
    define(Screen.prototype, 'height', function () { return device.height; });
    define(Screen.prototype, 'availWidth', function () { return device.width; });
    define(Screen.prototype, 'availHeight', function () { return device.height; });
    define(window, 'devicePixelRatio', function () { return device.ratio; });
    define(Navigator.prototype, 'maxTouchPoints', function () { return device.touchPoints; });
    define(window, 'orientation', function () { return device.angle; });
    if (typeof ScreenOrientation !== 'undefined') {
        define(ScreenOrientation.prototype, 'angle', function () { return device.angle; });
        define(ScreenOrientation.prototype, 'type', function () {
            return device.angle === 0 ? 'portrait-primary' : 'landscape-primary';
        });
    }

    window.__lumoDevice = {
        turn: function (width, height, angle) {
            if (device.angle === angle)
                return;
            device.width = width;
            device.height = height;
            device.angle = angle;
            window.dispatchEvent(new Event('orientationchange'));
            if (screen.orientation)
                screen.orientation.dispatchEvent(new Event('change'));
        }
    };
})();
