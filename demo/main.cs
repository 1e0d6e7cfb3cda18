// Skidlark HD example game: root script.
echo("Skidlark HD example project");
