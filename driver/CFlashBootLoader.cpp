#include "CFlashBootLoader.h"

CFlashBootLoader::CFlashBootLoader(std::shared_ptr<SerialPort> port, std::shared_ptr<Clock> clock,
                                   qint32 language, QObject* parent)
    : QObject(parent), mPort(std::move(port)), mClock(std::move(clock)), mLanguage(language) {}

CFlashBootLoader::~CFlashBootLoader() = default;
