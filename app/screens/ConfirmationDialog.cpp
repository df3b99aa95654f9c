#include "screens/ConfirmationDialog.h"

#include <algorithm>

ConfirmationDialog::ConfirmationDialog(Texts texts, QObject* parent)
    : Dialog(parent)
    , m_texts(std::move(texts))
{
}

double ConfirmationDialog::cardWidth(double screenWidth)
{
    return std::clamp(screenWidth * 0.85, 300.0, 440.0);
}
