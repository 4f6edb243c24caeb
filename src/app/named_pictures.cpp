#include "app/named_pictures.h"

#include "app/named_picture.h"

namespace named_picture_caches {
NamedPicture icon_322xic12("icon_322xic12");
NamedPicture donation185px("donation185px");
NamedPicture infocircle("infocircle");
NamedPicture gear("gear");
NamedPicture gamecontroller("gamecontroller");
NamedPicture brainfilledheadprofile("brainfilledheadprofile");
NamedPicture paintpalette("paintpalette");
NamedPicture figurestandlinedottedfigurestand("figurestandlinedottedfigurestand");
NamedPicture cupandheatwaves("cupandheatwaves");
NamedPicture chartlineuptrendxyaxis("chartlineuptrendxyaxis");
NamedPicture keyboardmacwindow("keyboardmacwindow");
NamedPicture graduationcap("graduationcap");
NamedPicture book("book");
NamedPicture ellipsiscircle("ellipsiscircle");
} // namespace named_picture_caches

Picture icon_322xic12()
{
    return named_picture_caches::icon_322xic12.get();
}

Picture donation185px()
{
    return named_picture_caches::donation185px.get();
}

Picture infocircle()
{
    return named_picture_caches::infocircle.get();
}

Picture gear()
{
    return named_picture_caches::gear.get();
}

Picture gamecontroller()
{
    return named_picture_caches::gamecontroller.get();
}

Picture brainfilledheadprofile()
{
    return named_picture_caches::brainfilledheadprofile.get();
}

Picture paintpalette()
{
    return named_picture_caches::paintpalette.get();
}

Picture figurestandlinedottedfigurestand()
{
    return named_picture_caches::figurestandlinedottedfigurestand.get();
}

Picture cupandheatwaves()
{
    return named_picture_caches::cupandheatwaves.get();
}

Picture chartlineuptrendxyaxis()
{
    return named_picture_caches::chartlineuptrendxyaxis.get();
}

Picture keyboardmacwindow()
{
    return named_picture_caches::keyboardmacwindow.get();
}

Picture graduationcap()
{
    return named_picture_caches::graduationcap.get();
}

Picture book()
{
    return named_picture_caches::book.get();
}

Picture ellipsiscircle()
{
    return named_picture_caches::ellipsiscircle.get();
}
