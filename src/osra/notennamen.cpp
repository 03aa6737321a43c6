// The note letters of the melody notation ("src/osra").
#include "osra/notennamen.h"

const Notenname notennamen[7] = {
    {'c', 0}, {'d', 2}, {'e', 4}, {'f', 5}, {'g', 7}, {'a', 9}, {'b', 11},
};

int32_t notenwert(char c) {
    for (const Notenname& n : notennamen)
        if (n.buchstabe == c) return n.halbton;
    return -1;
}
