// A module button: a push button that knows its module id and reports it
// with every click, so one dispatcher slot serves all module buttons.
#pragma once

#include <QPushButton>

class MyButton : public QPushButton {
    Q_OBJECT
public:
    MyButton(const QString& caption, int id, QWidget* parent = nullptr);

    int id;

signals:
    void clicked(int id);

public slots:
    void click();
};
