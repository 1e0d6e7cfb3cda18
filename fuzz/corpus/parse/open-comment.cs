a();
/* never closed
