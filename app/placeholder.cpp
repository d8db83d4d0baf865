namespace qeromux { int guiPlaceholder = 0; }
