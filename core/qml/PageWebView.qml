import QtQuick
import QtWebEngine
import QtWebChannel

// One page's web view. The C++ side (host) decides navigations and hears loads, console
// messages and renderer ends; the page reaches native code only through the endpoint.
SharpWebView {
    id: view
    required property QtObject host
    required property QtObject endpoint
    required property string bridgeScript
    // Replaced when the simulated screen turns; pages loaded later see the new screen.
    required property string deviceScript

    webChannel: channel
    // Pages from the application's files call their servers; the request filter keeps them to the allowed hosts.
    settings.localContentCanAccessRemoteUrls: true
    // As on a phone, scroll bars take no width of the page.
    settings.showScrollBars: false
    WebChannel { id: channel }
    // A tap into a field shows selection handles; the engine's own handles need an image provider
    // that a QML engine made outside its plugin lacks (the view would crash).
    touchHandleDelegate: Component {
        Rectangle {
            color: "#3d7eff"
            radius: width / 2
        }
    }

    Component.onCompleted: {
        channel.registerObject("lumoEndpoint", endpoint)
        installScripts()
    }
    onDeviceScriptChanged: installScripts()

    function installScripts() {
        userScripts.collection = [{
            name: "lumo-device",
            sourceCode: deviceScript,
            injectionPoint: WebEngineScript.DocumentCreation,
            worldId: WebEngineScript.MainWorld,
            runsOnSubFrames: true
        }, {
            name: "lumo-bridge",
            sourceCode: bridgeScript,
            injectionPoint: WebEngineScript.DocumentCreation,
            worldId: WebEngineScript.MainWorld,
            runsOnSubFrames: false
        }]
    }
    onNavigationRequested: function (request) {
        if (!host.allowsNavigationRequest(request.url))
            request.reject()
    }
    onLoadingChanged: function (info) {
        host.reportLoading(info.status, info.url, info.errorString, info.errorDomain, info.errorCode)
    }
    onJavaScriptConsoleMessage: function (level, message, lineNumber, sourceID) {
        host.reportConsoleMessage(level, message, lineNumber, sourceID)
    }
    onRenderProcessTerminated: function (status, exitCode) {
        host.reportRenderProcessTerminated(status, exitCode)
    }
    onNewWindowRequested: function (request) {
        view.url = request.requestedUrl
    }

    // The page's alert, confirm or prompt waiting for the native alert view's answer.
    property var pendingDialog: null
    onJavaScriptDialogRequested: function (request) {
        request.accepted = true
        // Leaving a page is the container's decision, never the page's.
        if (request.type === JavaScriptDialogRequest.DialogTypeBeforeUnload) {
            request.dialogAccept()
            return
        }
        pendingDialog = request
        const kinds = {}
        kinds[JavaScriptDialogRequest.DialogTypePrompt] = "prompt"
        kinds[JavaScriptDialogRequest.DialogTypeConfirm] = "confirm"
        host.showDialog(kinds[request.type] || "alert", view.url, request.message, request.defaultText)
    }
    function answerDialog(accepted, text) {
        const request = pendingDialog
        pendingDialog = null
        if (!request)
            return
        if (accepted)
            request.dialogAccept(text)
        else
            request.dialogReject()
    }
}
