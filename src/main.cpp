#include "app/moxel.h"

int main(int argc, char** argv)
{
    Moxel app(argc, argv);
    return app.Run();
}
