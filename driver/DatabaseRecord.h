#pragma once

#include <QDateTime>
#include <QString>

// One measurement as GetDatabaseRecord hands it out. Fields the driver does not set keep the values the
// caller put in.
struct DatabaseRecord {
    bool Deleted = false;
    QDateTime DateTime;
    float Qd = 0;
    float RL = 0;
    qint32 AverageCounter = 0;
    QString Location, Street, Remark, Operator, km, Section, Line, Direction, Typ, Standard;
    QString GPSB, GPSL, tempC, rH, Color, RL15m, Angle, CalibColor;
    QString aux1, aux2, aux3, aux4, aux5, aux6;
};

// Marking colour codes, passed through as numbers.
enum eCOLOR : qint32 {
    COLOR_NONE = 0,
    COLOR_WHITE = 1,
    COLOR_YELLOW = 2,
    COLOR_ORANGE = 3,
    COLOR_RED = 4,
    COLOR_GREEN = 5,
    COLOR_Count = 6,
};
