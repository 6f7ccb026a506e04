#pragma once

#include <QtGlobal>

class QLViewController;

// Told of the encoding the user chose for a text file in the document preview.
class QLViewControllerDelegate {
public:
    virtual ~QLViewControllerDelegate() = default;
    virtual void choiceCFStringEncoding(QLViewController *controller, quint64 stringEncoding) = 0;
};
