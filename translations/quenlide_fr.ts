<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>BatchRun</name>
    <message>
        <source>no work folder can be made in %1</source>
        <translation>impossible de créer un dossier de travail dans %1</translation>
    </message>
    <message>
        <source>no work folder can be made in %1: %2</source>
        <translation>impossible de créer un dossier de travail dans %1 : %2</translation>
    </message>
    <message>
        <source>the converter could not be started</source>
        <translation>le convertisseur n’a pas pu être lancé</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>le fichier est vide</translation>
    </message>
    <message>
        <source>not a video: the file holds plain text</source>
        <translation>pas une vidéo : le fichier ne contient que du texte</translation>
    </message>
    <message>
        <source>not an ordinary file</source>
        <translation>pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>the converter %1 could not be started: %2</source>
        <translation>le convertisseur %1 n’a pas pu être lancé : %2</translation>
    </message>
    <message>
        <source>the converter ended by signal %1</source>
        <translation>le convertisseur a été arrêté par le signal %1</translation>
    </message>
    <message>
        <source>the file changed while it was converted</source>
        <translation>le fichier a changé pendant sa conversion</translation>
    </message>
    <message>
        <source>the converter failed with exit code %1</source>
        <translation>le convertisseur a échoué avec le code de sortie %1</translation>
    </message>
    <message>
        <source>the converter reported success but wrote nothing</source>
        <translation>le convertisseur a signalé un succès mais n’a rien écrit</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Barre de progression</translation>
    </message>
    <message>
        <source>Quenlide ended before it was converted</source>
        <translation>Quenlide s’est arrêté avant de le convertir</translation>
    </message>
</context>
<context>
    <name>ConverterCauses</name>
    <message>
        <source>the file is damaged</source>
        <translation>le fichier est endommagé</translation>
    </message>
    <message>
        <source>the file holds no picture or sound</source>
        <translation>le fichier ne contient ni image ni son</translation>
    </message>
    <message>
        <source>a codec the converter lacks</source>
        <translation>un codec qui manque au convertisseur</translation>
    </message>
    <message>
        <source>no permission to read it</source>
        <translation>pas la permission de le lire</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>le disque est plein</translation>
    </message>
    <message>
        <source>the file is not there</source>
        <translation>le fichier est introuvable</translation>
    </message>
    <message>
        <source>the file could not be read: a disk or network fault</source>
        <translation>le fichier n’a pas pu être lu : une panne de disque ou de réseau</translation>
    </message>
    <message>
        <source>the computer ran out of memory</source>
        <translation>l’ordinateur a manqué de mémoire</translation>
    </message>
    <message>
        <source>not a video the converter can read</source>
        <translation>pas une vidéo que le convertisseur sait lire</translation>
    </message>
</context>
<context>
    <name>ConverterSandbox</name>
    <message>
        <source>the converter could not load its library %1: Quenlide&apos;s sandbox does not allow the converter to read it</source>
        <translation>le convertisseur n’a pas pu charger sa bibliothèque %1 : le bac à sable de Quenlide ne lui permet pas de la lire</translation>
    </message>
</context>
<context>
    <name>DesktopSession</name>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
</context>
<context>
    <name>DesktopWorkReporter</name>
    <message>
        <source>1 video converted</source>
        <translation>1 vidéo convertie</translation>
    </message>
    <message numerus="yes">
        <source>%n videos converted</source>
        <translation>
            <numerusform>%n vidéo convertie</numerusform>
            <numerusform>%n vidéos converties</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 could not be converted</source>
        <translation>
            <numerusform>%n sur %1 n’a pas pu être convertie</numerusform>
            <numerusform>%n sur %1 n’ont pas pu être converties</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files saved to %2</source>
        <translation>
            <numerusform>%n fichier sur %1 enregistré dans %2</numerusform>
            <numerusform>%n fichiers sur %1 enregistrés dans %2</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file saved to %1</source>
        <translation>1 fichier enregistré dans %1</translation>
    </message>
    <message numerus="yes">
        <source>%n files saved to %1</source>
        <translation>
            <numerusform>%n fichier enregistré dans %1</numerusform>
            <numerusform>%n fichiers enregistrés dans %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Converting videos</source>
        <translation>Conversion de vidéos</translation>
    </message>
    <message>
        <source>Saving videos</source>
        <translation>Enregistrement de vidéos</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>at line %1</source>
        <translation>à la ligne %1</translation>
    </message>
    <message>
        <source>Please email screenshot of this message to %1</source>
        <translation>Veuillez envoyer une capture d’écran de ce message à %1</translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation>Erreur de l’application</translation>
    </message>
</context>
<context>
    <name>InputAdders</name>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Ajouter des fichiers – maintenez Ctrl ou Maj pour en sélectionner plusieurs</translation>
    </message>
    <message>
        <source>Windows Media Video Files (*.wmv)</source>
        <translation>Fichiers Windows Media Video (*.wmv)</translation>
    </message>
    <message>
        <source>Enter file extension to load:<byte value="xd"/><byte value="xd"/>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>Saisissez l’extension des fichiers à charger :<byte value="xd"/><byte value="xd"/>(* pour tous les fichiers, txt pour tous les fichiers txt, doc pour tous les fichiers doc, etc.)</translation>
    </message>
    <message>
        <source>Please select folder to add:</source>
        <translation>Veuillez choisir le dossier à ajouter :</translation>
    </message>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Voulez-vous ouvrir le dossier où se trouvent ces fichiers d’exemple (pour les regarder avant de travailler avec eux) ?</translation>
    </message>
    <message>
        <source>1 file or folder was not added: its name is not valid UTF-8 text (a folder is left out with all it holds). Rename it to add it.</source>
        <translation>1 fichier ou dossier n’a pas été ajouté : son nom n’est pas un texte UTF-8 valide (un dossier est écarté avec tout son contenu). Renommez-le pour l’ajouter.</translation>
    </message>
    <message numerus="yes">
        <source>%n files or folders were not added: their names are not valid UTF-8 text (a folder is left out with all it holds). Rename them to add them.</source>
        <translation>
            <numerusform>%n fichier ou dossier n’a pas été ajouté : son nom n’est pas un texte UTF-8 valide (un dossier est écarté avec tout son contenu). Renommez-le pour l’ajouter.</numerusform>
            <numerusform>%n fichiers ou dossiers n’ont pas été ajoutés : leurs noms ne sont pas un texte UTF-8 valide (un dossier est écarté avec tout son contenu). Renommez-les pour les ajouter.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InputList</name>
    <message>
        <source>Waiting to be converted</source>
        <translation>En attente de conversion</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Conversion en cours</translation>
    </message>
    <message>
        <source>Converting: %1 %</source>
        <translation>Conversion en cours : %1 %</translation>
    </message>
    <message>
        <source>Converted</source>
        <translation>Converti</translation>
    </message>
    <message>
        <source>Converted only in part: %1</source>
        <translation>Converti en partie seulement : %1</translation>
    </message>
    <message>
        <source>Not converted: %1</source>
        <translation>Non converti : %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move bar to right and out of window to reveal full names.</source>
        <translation>Glissez-déposez des fichiers ici. Double-cliquez sur un élément pour le retirer. Tirez la barre vers la droite, hors de la fenêtre, pour voir les noms complets.</translation>
    </message>
    <message>
        <source>Files to convert</source>
        <translation>Fichiers à convertir</translation>
    </message>
    <message>
        <source>Add WMV File(s)</source>
        <translation>Ajouter des fichiers WMV</translation>
    </message>
    <message>
        <source>Add All WMV File(s) In Folder</source>
        <translation>Ajouter tous les WMV d’un dossier</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Charger les fichiers d’exemple</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Lancer la conversion</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Barre de progression</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Progression de la conversion</translation>
    </message>
    <message>
        <source>No files added.</source>
        <translation>Aucun fichier ajouté.</translation>
    </message>
    <message>
        <source>Failed to convert.</source>
        <translation>Échec de la conversion.</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files could not be converted.</source>
        <translation>
            <numerusform>%n fichier sur %1 n’a pas pu être converti.</numerusform>
            <numerusform>%n fichiers sur %1 n’ont pas pu être convertis.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>What the converter said is in %1.</source>
        <translation>Les messages du convertisseur se trouvent dans %1.</translation>
    </message>
    <message>
        <source>File %1 of %2</source>
        <translation>Fichier %1 sur %2</translation>
    </message>
    <message>
        <source>%1, %2 %</source>
        <translation>%1, %2 %</translation>
    </message>
    <message>
        <source>%1, less than a minute left</source>
        <translation>%1, moins d’une minute restante</translation>
    </message>
    <message>
        <source>%1, about a minute left</source>
        <translation>%1, environ une minute restante</translation>
    </message>
    <message numerus="yes">
        <source>%1, about %n minutes left</source>
        <translation>
            <numerusform>%1, environ %n minute restante</numerusform>
            <numerusform>%1, environ %n minutes restantes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, about %n hours left</source>
        <translation>
            <numerusform>%1, environ %n heure restante</numerusform>
            <numerusform>%1, environ %n heures restantes</numerusform>
        </translation>
    </message>
    <message>
        <source> WMV File(s)</source>
        <translation> Fichiers WMV</translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 files were converted only in part.</source>
        <translation>
            <numerusform>%n fichier sur %1 n’a été converti qu’en partie.</numerusform>
            <numerusform>%n fichiers sur %1 n’ont été convertis qu’en partie.</numerusform>
        </translation>
    </message>
    <message>
        <source>today at %1</source>
        <translation>aujourd’hui à %1</translation>
    </message>
    <message>
        <source>yesterday at %1</source>
        <translation>hier à %1</translation>
    </message>
    <message>
        <source>on %1 at %2</source>
        <translation>le %1 à %2</translation>
    </message>
    <message numerus="yes">
        <source>Quenlide ended before it could show %n converted videos (of %1 files, started %2). Show them now?</source>
        <translation>
            <numerusform>Quenlide s’est arrêté avant de pouvoir montrer %n vidéo convertie (sur %1 fichiers, commencé %2). Les montrer maintenant ?</numerusform>
            <numerusform>Quenlide s’est arrêté avant de pouvoir montrer %n vidéos converties (sur %1 fichiers, commencé %2). Les montrer maintenant ?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PartialConversion</name>
    <message>
        <source>converted %1 of %2; the file ends early, as an interrupted download or a damaged file does</source>
        <translation>converti %1 sur %2 ; le fichier se termine trop tôt, comme un téléchargement interrompu ou un fichier endommagé</translation>
    </message>
    <message>
        <source>converted %1 of %2</source>
        <translation>converti %1 sur %2</translation>
    </message>
    <message>
        <source>the file ends early, as an interrupted download or a damaged file does</source>
        <translation>le fichier se termine trop tôt, comme un téléchargement interrompu ou un fichier endommagé</translation>
    </message>
</context>
<context>
    <name>PlayerControls</name>
    <message>
        <source>Play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Cannot play</source>
        <translation>Illisible</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
</context>
<context>
    <name>PlayerWidget</name>
    <message>
        <source>The file cannot be played.</source>
        <translation>Le fichier ne peut pas être lu.</translation>
    </message>
</context>
<context>
    <name>ProcessRunner</name>
    <message>
        <source>Please wait.. </source>
        <translation>Veuillez patienter… </translation>
    </message>
</context>
<context>
    <name>ResultSaver</name>
    <message>
        <source>Saving %1 was stopped.</source>
        <translation>L’enregistrement de %1 a été interrompu.</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Impossible de lire %1 : %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Impossible d’écrire %1 : %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2; the folder allows no new file, and %3</source>
        <translation>Impossible d’écrire %1 : %2 ; le dossier n’accepte aucun nouveau fichier, et %3</translation>
    </message>
    <message>
        <source>a link there is not written through.</source>
        <translation>on n’écrit pas à travers un lien.</translation>
    </message>
    <message>
        <source>what is there is not an ordinary file.</source>
        <translation>ce qui s’y trouve n’est pas un fichier ordinaire.</translation>
    </message>
    <message>
        <source>the file there is the converted file itself.</source>
        <translation>le fichier qui s’y trouve est le fichier converti lui-même.</translation>
    </message>
    <message>
        <source>the file there has other names (hard links).</source>
        <translation>le fichier qui s’y trouve a d’autres noms (liens physiques).</translation>
    </message>
    <message>
        <source> The file was being written in place, as the folder allows no new file, and is now incomplete.</source>
        <translation> Le fichier était réécrit sur place, car le dossier n’accepte aucun nouveau fichier, et il est maintenant incomplet.</translation>
    </message>
    <message>
        <source>File not found: %1</source>
        <translation>Fichier introuvable : %1</translation>
    </message>
    <message>
        <source>Cannot replace %1: a folder of that name exists.</source>
        <translation>Impossible de remplacer %1 : un dossier de ce nom existe.</translation>
    </message>
    <message>
        <source>Permission denied: %1</source>
        <translation>Permission refusée : %1</translation>
    </message>
    <message>
        <source>%1 is the converted file itself; it was left as it is.</source>
        <translation>%1 est le fichier converti lui-même ; il a été laissé tel quel.</translation>
    </message>
</context>
<context>
    <name>ResultsModel</name>
    <message>
        <source>Converted only in part: %1</source>
        <translation>Converti en partie seulement : %1</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Save Result(s) To This Folder</source>
        <translation>Enregistrer les résultats dans ce dossier</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt; Back</source>
        <translation>&lt; Retour</translation>
    </message>
    <message>
        <source>Save Results</source>
        <translation>Enregistrer les résultats</translation>
    </message>
    <message>
        <source>Converted files</source>
        <translation>Fichiers convertis</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Dossier de destination</translation>
    </message>
    <message>
        <source>Choose the output folder</source>
        <translation>Choisir le dossier de destination</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Output folder not exists.</source>
        <translation>Le dossier de destination n’existe pas.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Terminé.</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Veuillez choisir un dossier :</translation>
    </message>
</context>
<context>
    <name>RunRecord</name>
    <message>
        <source>its converted video was changed or removed after Quenlide ended</source>
        <translation>sa vidéo convertie a été modifiée ou supprimée après l’arrêt de Quenlide</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Cannot save the setting &quot;%1&quot; to %2.</source>
        <translation>Impossible d’enregistrer le paramètre « %1 » dans %2.</translation>
    </message>
</context>
<context>
    <name>SplashWindow</name>
    <message>
        <source>Hide this at next startup</source>
        <translation>Ne plus afficher au prochain démarrage</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>Disk full</source>
        <translation>Disque plein</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Quota de disque dépassé</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Fichier trop volumineux</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permission refusée</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Opération non permise</translation>
    </message>
    <message>
        <source>File or path not found</source>
        <translation>Fichier ou chemin introuvable</translation>
    </message>
    <message>
        <source>Path not found: a part of it is not a folder</source>
        <translation>Chemin introuvable : une partie n’est pas un dossier</translation>
    </message>
    <message>
        <source>Is a folder</source>
        <translation>Est un dossier</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>Le fichier existe déjà</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Système de fichiers en lecture seule</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Trop de fichiers ouverts</translation>
    </message>
    <message>
        <source>Too many open files in the system</source>
        <translation>Trop de fichiers ouverts dans le système</translation>
    </message>
    <message>
        <source>Device I/O error</source>
        <translation>Erreur d’entrée-sortie du périphérique</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Nom de fichier trop long</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Trop de niveaux de liens symboliques</translation>
    </message>
    <message>
        <source>Device or file busy</source>
        <translation>Périphérique ou fichier occupé</translation>
    </message>
    <message>
        <source>File in use</source>
        <translation>Fichier en cours d’utilisation</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Mémoire insuffisante</translation>
    </message>
    <message>
        <source>Cannot move across file systems</source>
        <translation>Impossible de déplacer d’un système de fichiers à un autre</translation>
    </message>
    <message>
        <source>Device not found</source>
        <translation>Périphérique introuvable</translation>
    </message>
    <message>
        <source>Network file no longer available</source>
        <translation>Le fichier réseau n’est plus disponible</translation>
    </message>
    <message>
        <source>System error %1</source>
        <translation>Erreur système %1</translation>
    </message>
</context>
</TS>
