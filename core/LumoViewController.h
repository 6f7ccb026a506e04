#pragma once

#include "core/ContainerViewController.h"

#include <QPointer>

class LumoCoreViewController;

// One page of the application: a container page that knows the page controller holding it.
class LumoViewController : public ContainerViewController {
    Q_OBJECT
public:
    static std::shared_ptr<LumoViewController> create() {
        return ViewController::create<LumoViewController>();
    }

    LumoCoreViewController *lumoCore() const;
    void setLumoCore(LumoCoreViewController *core);

    // A setting text reads as true when, after leading blanks, a sign and leading zeros, it starts
    // with Y, y, T, t or a digit 1 to 9.
    static bool settingReadsTrue(const QString &text);

protected:
    void viewDidLoad() override;

private:
    friend class ViewController;
    LumoViewController() = default;

    QPointer<LumoCoreViewController> lumoCore_;
};
