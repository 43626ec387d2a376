#include "app/torvanel_app.h"

int main(int argc, char** argv) {
    torvanel::CTorvanelApp app(argc, argv);
    return app.InitInstance();
}
