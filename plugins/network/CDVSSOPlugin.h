#pragma once

#include "core/LumoPlugin.h"
#include "platform/http/HttpClient.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <memory>

// Sign-on against the single sign-on server: one GET with the user's name and password, the client
// id and secret, answered by key:value lines that reach the page as a JSON object. Nothing is kept
// between calls; the other actions are fixed answers.
class CDVSSOPlugin : public LumoPlugin {
    Q_OBJECT
public:
    static inline const QString defaultClientId = QStringLiteral("ClientId");
    static inline const QString clientSecretSetting = QStringLiteral("SsoClientSecret");
    static inline const QString serverUrlSetting = QStringLiteral("SsoServerUrl");

    void onInitialize() override;

    // {username, password, clientId?, clientSecret?, ssoServerUrl?}
    void login(const PluginCommand &command);
    void isLogined(const PluginCommand &command);
    void logout(const PluginCommand &command);
    void loginTicket(const PluginCommand &command);
    void serviceTicket(const PluginCommand &command);
    void refreshToken(const PluginCommand &command);

    // One entry per "key:value" line ended by a line feed; a later key replaces an earlier one.
    static QMap<QString, QString> getDictionary(const QString &response);

    HttpClient *httpManager() const { return httpManager_.get(); }

private:
    // Sends the sign-on request and answers the command with the parsed response.
    void get(const QString &location, const QVariantMap &parameters, const PluginCommand &command);
    QString setting(const QString &name) const;

    std::unique_ptr<HttpClient> httpManager_;
};
