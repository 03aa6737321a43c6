// A module button: forwards the inherited clicked() as clicked(id).
#include "mybutton.h"

MyButton::MyButton(const QString& caption, int id, QWidget* parent)
    : QPushButton(caption, parent), id(id) {
    connect(this, &QAbstractButton::clicked, this, &MyButton::click);
}

void MyButton::click() {
    emit clicked(id);
}
