// The game's executable. For now it runs the widget gallery (also without --gallery).

#include "AppOptions.h"
#include "GalleryApp.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = idlerig::ParseAppOptions(argc, argv, exitCode);
    if (!options)
        return exitCode;
    return idlerig::RunGallery(*options);
}
