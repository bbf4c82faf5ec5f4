// Anchor of the resource library; the resources themselves come from qt_add_resources.
