// The stand-in administration library comes with the authorization work.
