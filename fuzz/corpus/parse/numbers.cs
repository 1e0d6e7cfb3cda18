///doc
///more

%x = 0x1F + 1.5e3 - 07 + true;
